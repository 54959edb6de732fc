// Texture mix, vertex format 2: the two shininess maps and the mix map, the environment on stage 3.
vec4 UV(int r, vec2 uv) { return vec4(uv * VC(r).xy + VC(r).zw, 0.0, 1.0); }
vec4 EnvCoords(vec3 p, vec3 n) { return KQMul(vec4(reflect(normalize(p - VC(-92).xyz), n), 0.0), -61); }
void main() {
    vec4 P = vec4(iv0.xyz, 1.0);
    gl_Position = KQClip(KQMul(P, -96));
    vec3 N = normalize(iv3.xyz);
    kqD0 = vec4(1.0);
    kqT0 = UV(-89, iv9.xy);
    kqT1 = UV(-87, iv9.xy);
    kqT2 = UV(-85, iv9.xy);
    kqT3 = EnvCoords(P.xyz, N);
}
