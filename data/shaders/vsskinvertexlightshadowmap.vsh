// Skinned mesh: vsVertexLightShadowMap with the vertices moved by the bone palette.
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
float Cone(int b, vec3 l) {
    vec3 axis = VC(b + 1).xyz;
    if (dot(axis, axis) == 0.0) return 1.0;
    float e = VC(b + 2).w;
    return clamp((dot(-l, axis) - e) / max(1.0 - e, 0.001), 0.0, 1.0);
}
vec3 PointLight(int b, vec3 p, vec3 n) {
    vec3 L = VC(b).xyz - p;
    float d = length(L);
    vec3 l = d > 0.0 ? L / d : vec3(0.0, 0.0, 1.0);
    return VC(b + 2).rgb * max(dot(n, l), 0.0) * Atten(b, d) * Cone(b, l);
}
float Fog(vec3 p) {
    vec4 f = VC(-83);
    return clamp((distance(p, VC(-92).xyz) - f.x) / max(f.y - f.x, 0.0001), 0.0, 1.0);
}
void main() {
    vec4 P = KQDeformPosition(vec4(iv0.xyz, 1.0));
    gl_Position = KQClip(KQMul(P, -96));
    vec3 N = normalize(KQDeformNormal(iv3.xyz));
    vec3 c = VC(-80).rgb + VC(-77).rgb * max(dot(N, -VC(-78).xyz), 0.0);
    c += PointLight(-76, P.xyz, N);
    c += PointLight(-72, P.xyz, N);
    c += iv5.rgb * VC(-40).rgb;
    kqD0 = vec4(clamp(c, 0.0, 1.0), 1.0);
    kqD1 = vec4(clamp(PointLight(-52, P.xyz, N), 0.0, 1.0), 1.0);
    kqT0 = KQMul(P, -57);
    kqT1 = KQMul(P, -68);
    kqFog = Fog(P.xyz);
}
