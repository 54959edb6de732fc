// Points and point sprites: position, colour and texture coordinates.
vec4 UV(int r, vec2 uv) { return vec4(uv * VC(r).xy + VC(r).zw, 0.0, 1.0); }
void main() {
    vec4 P = vec4(iv0.xyz, 1.0);
    gl_Position = KQClip(KQMul(P, -96));
    kqD0 = iv5;
    kqT0 = vec4(iv9.xy, 0.0, 1.0);
}
