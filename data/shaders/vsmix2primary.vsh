// Texture mix, vertex format 2: the two layers and the mix map, white vertex colour.
vec4 UV(int r, vec2 uv) { return vec4(uv * VC(r).xy + VC(r).zw, 0.0, 1.0); }
void main() {
    vec4 P = vec4(iv0.xyz, 1.0);
    gl_Position = KQClip(KQMul(P, -96));
    kqD0 = vec4(1.0);
    kqT0 = UV(-89, iv9.xy);
    kqT1 = UV(-87, iv9.xy);
    kqT2 = UV(-85, iv9.xy);
}
