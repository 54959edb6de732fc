// Screen-space vertices (pixel position, depth, reciprocal w) drawn as they are, with their colour and four texture coordinate sets.
void main() {
    vec2 p = (iv0.xy + 0.5) * uScreen.zw;
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, iv0.z * 2.0 - 1.0, 1.0);
    kqD0 = iv5;
    kqT0 = vec4(iv9.xy, 0.0, 1.0);
    kqT1 = vec4(iv10.xy, 0.0, 1.0);
    kqT2 = vec4(iv11.xy, 0.0, 1.0);
    kqT3 = vec4(iv12.xy, 0.0, 1.0);
}
