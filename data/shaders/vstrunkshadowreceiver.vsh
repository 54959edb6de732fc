// Tree trunk: vsShadowReceiver with the vertices moved by the sway.
vec4 KQDeformPosition(vec4 p) {
    p.xy += (VC(4).xy + VC(4).zw) * max(p.z, 0.0);
    return p;
}
vec3 KQDeformNormal(vec3 n) { return n; }
vec4 UV(int r, vec2 uv) { return vec4(uv * VC(r).xy + VC(r).zw, 0.0, 1.0); }
void main() {
    vec4 P = KQDeformPosition(vec4(iv0.xyz, 1.0));
    gl_Position = KQClip(KQMul(P, -96));
    kqT0 = KQMul(P, -57);
    float range = VC(-1).x > 0.0 ? VC(-1).x : 65535.0;
    kqT0.z /= range;
    kqD1 = VC(-53);
}
