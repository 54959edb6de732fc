// Near-field grass: position, packed normal, packed (u, v, alpha). Registers: 0-3 the
// view-projection, 4 the eye, 7 (fade distance S, 2 / S, S / 2, wind displacement),
// 13 the wind direction, 14 (phase 1, wind speed, 1 / speed, 0), 16-18 the columns of the
// world-to-grid matrix, 19 (1 / width, 1 / height), 20 (wash x, wash y, strength, phase 2).
// The dark map (stage 1, one texel a cell) is read here at each corner rather than at each
// pixel: a blade is narrower than a cell, and the software rasteriser then fetches one
// texture a pixel instead of two.
uniform sampler2D uStage1;
void main() {
    vec3 P = iv0.xyz;
    // The top corners (v = 0) sway; the roots stay put.
    float top = 1.0 - iv2.y;
    vec3 g = vec3(dot(vec3(P.xy, 1.0), VC(16).xyz), dot(vec3(P.xy, 1.0), VC(17).xyz), 0.0);
    float gust = sin(VC(14).x + dot(g.xy, VC(13).xy) * 0.9) + 0.35 * sin(VC(20).w + g.x * 1.7 - g.y * 1.3);
    vec2 sway = VC(13).xy * (gust * VC(7).w * 0.12 * clamp(VC(14).y * 3.0, 0.0, 1.0));
    vec2 fromWash = P.xy - VC(20).xy;
    float washDistance = length(fromWash);
    vec2 wash = washDistance > 0.001 ? fromWash / washDistance * VC(20).z * max(0.0, 1.0 - washDistance / 4.0) * 0.6
                                     : vec2(0.0);
    P.xy += (sway + wash) * top;
    gl_Position = KQClip(KQMul(vec4(P, 1.0), 0));
    // Alpha travels as alpha * 2 / 511 in the 10-bit field; the far half of the fade
    // distance fades out.
    float alpha = clamp(iv2.z * 511.0 / 510.0, 0.0, 1.0);
    float fade = clamp((VC(7).x - distance(P, VC(4).xyz)) * VC(7).y, 0.0, 1.0);
    kqD0 = vec4(1.0, 1.0, 1.0, alpha * fade);
    kqT0 = vec4(iv2.x, iv2.y, 0.0, 1.0);
    kqD1 = vec4(textureLod(uStage1, g.xy * VC(19).xy, 0.0).rgb, 1.0);
    kqFog = 0.0;
}
