// Skinned mesh: vsVertexSpecularShadowMap with the vertices moved by the bone palette.
int KQBone(float i) { return clamp(int(i + 0.5), 0, 29); }
vec3 KQBoneMul(vec4 v, int k) {
    int r = 4 + 3 * k;
    return vec3(dot(v, VC(r)), dot(v, VC(r + 1)), dot(v, VC(r + 2)));
}
vec3 KQSkin(vec4 v) {
    vec4 w = vec4(iv7.xyz, 1.0 - iv7.x - iv7.y - iv7.z);
    return KQBoneMul(v, KQBone(iv6.x)) * w.x + KQBoneMul(v, KQBone(iv6.y)) * w.y +
           KQBoneMul(v, KQBone(iv6.z)) * w.z + KQBoneMul(v, KQBone(iv6.w)) * w.w;
}
vec4 KQDeformPosition(vec4 p) { return vec4(KQSkin(p), 1.0); }
vec3 KQDeformNormal(vec3 n) { return KQSkin(vec4(n, 0.0)); }
vec4 UV(int r, vec2 uv) { return vec4(uv * VC(r).xy + VC(r).zw, 0.0, 1.0); }
float Atten(int b, float d) { return clamp(VC(b + 3).x + VC(b + 3).y * d, 0.0, 1.0); }
void main() {
    vec4 P = KQDeformPosition(vec4(iv0.xyz, 1.0));
    gl_Position = KQClip(KQMul(P, -96));
    vec3 N = normalize(KQDeformNormal(iv3.xyz));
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
