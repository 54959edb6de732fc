// Vertex specular with a shadow-mapped light in the same pass: vsVertexSpecular, and vsShadowMapSpecPlain's specular of the light of registers -52 to -49 with its shadow map's and light texture's coordinates.
vec4 UV(int r, vec2 uv) { return vec4(uv * VC(r).xy + VC(r).zw, 0.0, 1.0); }
float Atten(int b, float d) { return clamp(VC(b + 3).x + VC(b + 3).y * d, 0.0, 1.0); }
void main() {
    vec4 P = vec4(iv0.xyz, 1.0);
    gl_Position = KQClip(KQMul(P, -96));
    vec3 N = normalize(iv3.xyz);
    vec3 V = normalize(VC(-92).xyz - P.xyz);
    vec3 H = normalize(-VC(-78).xyz + V);
    float power = max(VC(-64).x * 127.0, 1.0);
    float s = pow(max(dot(N, H), 0.0), power) * (dot(N, -VC(-78).xyz) > 0.0 ? 1.0 : 0.0);
    kqD0 = vec4(clamp(VC(-77).rgb * s, 0.0, 1.0), 1.0);
    vec3 L = VC(-52).xyz - P.xyz;
    vec3 HL = normalize(normalize(L) + normalize(VC(-92).xyz - P.xyz));
    float sl = pow(max(dot(N, HL), 0.0), power) * Atten(-52, length(L));
    kqD1 = vec4(clamp(VC(-50).rgb * sl, 0.0, 1.0), 1.0);
    kqT0 = KQMul(P, -57);
    kqT1 = KQMul(P, -68);
    kqT3 = UV(-89, iv9.xy);
}
