// Position, colour and texture coordinates: the vertex colour and the base coordinates.
vec4 UV(int r, vec2 uv) { return vec4(uv * VC(r).xy + VC(r).zw, 0.0, 1.0); }
float Fog(vec3 p) {
    vec4 f = VC(-83);
    return clamp((distance(p, VC(-92).xyz) - f.x) / max(f.y - f.x, 0.0001), 0.0, 1.0);
}
void main() {
    vec4 P = vec4(iv0.xyz, 1.0);
    gl_Position = KQClip(KQMul(P, -96));
    kqD0 = iv5;
    kqT0 = UV(-89, iv9.xy);
    kqFog = Fog(P.xyz);
}
