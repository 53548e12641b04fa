# The water surface. The bump map (red, green: a slope in -1 ... 1) at
# q = t Scale is turned and scaled by "BampTrans" (a 2 x 2 matrix whose
# turn grows with time) into a refraction of the picture; a swell
# sin(dot(q, Direction1) + Time) pushes it back and forth along
# "Direction2". The refracted picture is tinted by "Color" and lit with
# k = the turned slope's normal towards "Vhalf": darkened by Shadows
# (1 - k), plus a glint (h - 1) k / (h - k) with h = P2.y (P1.y = -1),
# which the surface curve makes sharp (h near 1) or broad.
# "Main" lays the result E over the frame with the mask's alpha m (blended):
# it changes nothing where the mask is clear, so it is drawn only over the
# mask's footprint. "MainFX" is the chained full-screen pass: it writes every
# pixel, the frame mixed with E by m, so outside the mask the frame passes
# through unchanged. t is the picture quad's texture coordinate.
technique Main
    masked Mask
    pass P0
        renderstate AlphaBlendEnable true
        renderstate SrcBlend SrcAlpha
        renderstate DestBlend InvSrcAlpha
        samplerstate Background MinFilter Linear
        samplerstate Background MagFilter Linear
        samplerstate Background MipFilter Linear
        samplerstate Background AddressU Mirror
        samplerstate Background AddressV Mirror
        samplerstate Mask MinFilter Linear
        samplerstate Mask MagFilter Linear
        samplerstate Mask MipFilter Linear
        samplerstate Mask AddressU Mirror
        samplerstate Mask AddressV Mirror
        samplerstate BumpMap MinFilter Linear
        samplerstate BumpMap MagFilter Linear
        samplerstate BumpMap MipFilter Linear
        samplerstate BumpMap AddressU Wrap
        samplerstate BumpMap AddressV Wrap
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Background;
uniform sampler2D Mask;
uniform sampler2D BumpMap;
uniform vec2 Scale;
uniform vec4 BampTrans;
uniform vec3 P1;
uniform vec3 P2;
uniform float Time;
uniform vec2 Direction1;
uniform vec2 Direction2;
uniform float Shadows;
uniform vec3 Vhalf;
uniform vec3 Color;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 q = t * Scale;
    vec2 n = texture(BumpMap, q).rg * 2.0 - 1.0;
    vec2 bump = vec2(BampTrans.x * n.x + BampTrans.z * n.y, BampTrans.y * n.x + BampTrans.w * n.y);
    vec2 offset = bump + Direction2 * sin(dot(q, Direction1) + Time);
    vec3 b = texture(Background, t + offset * m).rgb * Color;
    float radius = length(BampTrans.xy);
    vec3 N = normalize(vec3(radius > 0.0 ? bump / radius : n, 1.0));
    float k = max(dot(N, Vhalf), 0.0);
    float glint = clamp((P2.y + P1.y) * k / (P2.y - P2.x * k), 0.0, 1.0);
    vec3 E = b * (1.0 - Shadows * (1.0 - k)) + glint;
    color = vec4(E, m);
}
END
technique MainFX
    pass P0
        renderstate AlphaBlendEnable false
        samplerstate Background MinFilter Linear
        samplerstate Background MagFilter Linear
        samplerstate Background MipFilter Linear
        samplerstate Background AddressU Mirror
        samplerstate Background AddressV Mirror
        samplerstate Mask MinFilter Linear
        samplerstate Mask MagFilter Linear
        samplerstate Mask MipFilter Linear
        samplerstate Mask AddressU Mirror
        samplerstate Mask AddressV Mirror
        samplerstate BumpMap MinFilter Linear
        samplerstate BumpMap MagFilter Linear
        samplerstate BumpMap MipFilter Linear
        samplerstate BumpMap AddressU Wrap
        samplerstate BumpMap AddressV Wrap
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Background;
uniform sampler2D Mask;
uniform sampler2D BumpMap;
uniform vec2 Scale;
uniform vec4 BampTrans;
uniform vec3 P1;
uniform vec3 P2;
uniform float Time;
uniform vec2 Direction1;
uniform vec2 Direction2;
uniform float Shadows;
uniform vec3 Vhalf;
uniform vec3 Color;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 q = t * Scale;
    vec2 n = texture(BumpMap, q).rg * 2.0 - 1.0;
    vec2 bump = vec2(BampTrans.x * n.x + BampTrans.z * n.y, BampTrans.y * n.x + BampTrans.w * n.y);
    vec2 offset = bump + Direction2 * sin(dot(q, Direction1) + Time);
    vec3 b = texture(Background, t + offset * m).rgb * Color;
    float radius = length(BampTrans.xy);
    vec3 N = normalize(vec3(radius > 0.0 ? bump / radius : n, 1.0));
    float k = max(dot(N, Vhalf), 0.0);
    float glint = clamp((P2.y + P1.y) * k / (P2.y - P2.x * k), 0.0, 1.0);
    vec3 E = b * (1.0 - Shadows * (1.0 - k)) + glint;
    color = vec4(mix(texture(Background, t).rgb, E, m), 1.0);
}
END
