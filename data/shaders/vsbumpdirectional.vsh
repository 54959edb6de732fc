// Per-pixel directional light: bump coordinates on stage 0, the light in tangent space for the normalisation cube on stage 1.
vec4 UV(int r, vec2 uv) { return vec4(uv * VC(r).xy + VC(r).zw, 0.0, 1.0); }
vec3 ToTangent(vec3 v) { return vec3(dot(v, iv1.xyz), dot(v, iv2.xyz), dot(v, iv3.xyz)); }
void main() {
    vec4 P = vec4(iv0.xyz, 1.0);
    gl_Position = KQClip(KQMul(P, -96));
    kqT0 = UV(-89, iv9.xy);
    kqT1 = vec4(ToTangent(-VC(-78).xyz), 0.0);
    kqD0 = vec4(1.0);
}
