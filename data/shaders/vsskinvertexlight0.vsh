// Skinned mesh: vsVertexLight0 with the vertices moved by the bone palette.
int KQBone(float i) { return clamp(int(i + 0.5), 0, 29); }
vec3 KQBoneMul(vec4 v, int k) {
    if (k == 0) return vec3(dot(v, VC(4)), dot(v, VC(5)), dot(v, VC(6)));
    if (k == 1) return vec3(dot(v, VC(7)), dot(v, VC(8)), dot(v, VC(9)));
    if (k == 2) return vec3(dot(v, VC(10)), dot(v, VC(11)), dot(v, VC(12)));
    if (k == 3) return vec3(dot(v, VC(13)), dot(v, VC(14)), dot(v, VC(15)));
    if (k == 4) return vec3(dot(v, VC(16)), dot(v, VC(17)), dot(v, VC(18)));
    if (k == 5) return vec3(dot(v, VC(19)), dot(v, VC(20)), dot(v, VC(21)));
    if (k == 6) return vec3(dot(v, VC(22)), dot(v, VC(23)), dot(v, VC(24)));
    if (k == 7) return vec3(dot(v, VC(25)), dot(v, VC(26)), dot(v, VC(27)));
    if (k == 8) return vec3(dot(v, VC(28)), dot(v, VC(29)), dot(v, VC(30)));
    if (k == 9) return vec3(dot(v, VC(31)), dot(v, VC(32)), dot(v, VC(33)));
    if (k == 10) return vec3(dot(v, VC(34)), dot(v, VC(35)), dot(v, VC(36)));
    if (k == 11) return vec3(dot(v, VC(37)), dot(v, VC(38)), dot(v, VC(39)));
    if (k == 12) return vec3(dot(v, VC(40)), dot(v, VC(41)), dot(v, VC(42)));
    if (k == 13) return vec3(dot(v, VC(43)), dot(v, VC(44)), dot(v, VC(45)));
    if (k == 14) return vec3(dot(v, VC(46)), dot(v, VC(47)), dot(v, VC(48)));
    if (k == 15) return vec3(dot(v, VC(49)), dot(v, VC(50)), dot(v, VC(51)));
    if (k == 16) return vec3(dot(v, VC(52)), dot(v, VC(53)), dot(v, VC(54)));
    if (k == 17) return vec3(dot(v, VC(55)), dot(v, VC(56)), dot(v, VC(57)));
    if (k == 18) return vec3(dot(v, VC(58)), dot(v, VC(59)), dot(v, VC(60)));
    if (k == 19) return vec3(dot(v, VC(61)), dot(v, VC(62)), dot(v, VC(63)));
    if (k == 20) return vec3(dot(v, VC(64)), dot(v, VC(65)), dot(v, VC(66)));
    if (k == 21) return vec3(dot(v, VC(67)), dot(v, VC(68)), dot(v, VC(69)));
    if (k == 22) return vec3(dot(v, VC(70)), dot(v, VC(71)), dot(v, VC(72)));
    if (k == 23) return vec3(dot(v, VC(73)), dot(v, VC(74)), dot(v, VC(75)));
    if (k == 24) return vec3(dot(v, VC(76)), dot(v, VC(77)), dot(v, VC(78)));
    if (k == 25) return vec3(dot(v, VC(79)), dot(v, VC(80)), dot(v, VC(81)));
    if (k == 26) return vec3(dot(v, VC(82)), dot(v, VC(83)), dot(v, VC(84)));
    if (k == 27) return vec3(dot(v, VC(85)), dot(v, VC(86)), dot(v, VC(87)));
    if (k == 28) return vec3(dot(v, VC(88)), dot(v, VC(89)), dot(v, VC(90)));
    if (k == 29) return vec3(dot(v, VC(91)), dot(v, VC(92)), dot(v, VC(93)));
    return vec3(0.0);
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
    c += iv5.rgb * VC(-40).rgb;
    kqD0 = vec4(clamp(c, 0.0, 1.0), 1.0);
    kqT0 = UV(-89, iv9.xy);
    kqFog = Fog(P.xyz);
}
