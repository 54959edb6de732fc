// Texture mix, vertex format 2: the environment coordinates on stage 3.
vec4 EnvCoords(vec3 p, vec3 n) { return KQMul(vec4(reflect(normalize(p - VC(-92).xyz), n), 0.0), -61); }
void main() {
    vec4 P = vec4(iv0.xyz, 1.0);
    gl_Position = KQClip(KQMul(P, -96));
    vec3 N = normalize(iv3.xyz);
    kqD0 = vec4(1.0);
    kqT3 = EnvCoords(P.xyz, N);
}
