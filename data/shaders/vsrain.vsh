// The weather's flakes and streaks: a world position and a texture coordinate of two
// integers (0 or 1). Registers 0-3 the view-projection.
void main() {
    gl_Position = KQClip(KQMul(vec4(iv0.xyz, 1.0), 0));
    kqD0 = vec4(1.0);
    kqT0 = vec4(iv1.x, iv1.y, 0.0, 1.0);
    kqFog = 0.0;
}
