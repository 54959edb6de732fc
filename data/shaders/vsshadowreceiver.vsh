// Projected-shadow receiving: the depth-map coordinates (depth brought to 0..1 by the depth range in register -1), the blur offset.
vec4 UV(int r, vec2 uv) { return vec4(uv * VC(r).xy + VC(r).zw, 0.0, 1.0); }
void main() {
    vec4 P = vec4(iv0.xyz, 1.0);
    gl_Position = KQClip(KQMul(P, -96));
    kqT0 = KQMul(P, -57);
    float range = VC(-1).x > 0.0 ? VC(-1).x : 65535.0;
    kqT0.z /= range;
    kqD1 = VC(-53);
}
