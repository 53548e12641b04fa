# The fire: a flame pattern distorted by three copies of a noise picture
# scrolling upwards at different rates, the distortion growing from 0.2 at
# the quad's bottom edge to 0.7 at its top edge.
#
# "Main" colours the pattern along the ramp ColorK1 + k ColorK2 and lays it
# over the background with the mask's alpha, brightened inside the mask.
# "AsEffect" (the flame layer's fire band) outputs the distorted pattern.
#
# The vertex program maps the brush mesh to clip space and finds the picture
# position under each vertex: T4 = (1.5 - 0.5 x, 0.5 y - 0.5) of the screen
# coordinate, which mirrored addressing turns into (0.5 + 0.5 x, 0.5 - 0.5 y).
technique Main
    pass P0
        renderstate CullMode None
        renderstate AlphaBlendEnable true
        renderstate SrcBlend SrcAlpha
        renderstate DestBlend InvSrcAlpha
        samplerstate Noise MinFilter Linear
        samplerstate Noise MagFilter Linear
        samplerstate Noise MipFilter Linear
        samplerstate Noise AddressU Wrap
        samplerstate Noise AddressV Wrap
        samplerstate Pattern MinFilter Linear
        samplerstate Pattern MagFilter Linear
        samplerstate Pattern MipFilter Linear
        samplerstate Pattern AddressU Mirror
        samplerstate Pattern AddressV Clamp
        samplerstate Mask MinFilter Linear
        samplerstate Mask MagFilter Linear
        samplerstate Mask MipFilter Linear
        samplerstate Mask AddressU Mirror
        samplerstate Mask AddressV Mirror
        samplerstate Background MinFilter Linear
        samplerstate Background MagFilter Linear
        samplerstate Background MipFilter Linear
        samplerstate Background AddressU Mirror
        samplerstate Background AddressV Mirror
        vertex <<END
#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 4) in vec2 a_tc0;
uniform mat4 WorldViewProj;
uniform mat4 ViewProj;
uniform vec2 c11;
uniform vec2 c12;
uniform vec2 c13;
uniform vec2 bg_scale_factor;
out vec2 T0;
out vec2 T1;
out vec2 T2;
out vec2 T3;
out vec2 T4;
void main() {
    vec4 position = vec4(a_position.xyz, 1.0);
    gl_Position = WorldViewProj * position;
    T0 = a_tc0;
    T1 = a_tc0 + fract(c11);
    T2 = 2.0 * a_tc0 + fract(c12);
    T3 = 3.0 * a_tc0 + fract(c13);
    vec2 screen = (ViewProj * position).xy * bg_scale_factor;
    T4 = vec2(1.5 - 0.5 * screen.x, 0.5 * screen.y - 0.5);
}
END
        fragment <<END
#version 330 core
in vec2 T0;
in vec2 T1;
in vec2 T2;
in vec2 T3;
in vec2 T4;
uniform sampler2D Noise;
uniform sampler2D Pattern;
uniform sampler2D Mask;
uniform sampler2D Background;
uniform vec3 ColorK1;
uniform vec3 ColorK2;
uniform float Brightness;
uniform float Density;
layout(location = 0) out vec4 color;
void main() {
    vec2 n1 = texture(Noise, T1).rg;
    vec2 n2 = texture(Noise, T2).rg;
    vec2 n3 = texture(Noise, T3).rg;
    vec2 d = (n1 - 0.5) * vec2(0.2, 0.4) + (n2 - 0.5) * vec2(0.2, 0.6) + (n3 - 0.5) * 0.2;
    float k = (1.0 - T0.y) * 0.5 + 0.2;
    vec4 p = texture(Pattern, T0 + k * d);
    float m = texture(Mask, T4).a;
    vec3 b = texture(Background, T4).rgb;
    float a = m * (p.a + (1.0 - p.a) * Density);
    vec3 flame = ColorK1 + p.rgb * ColorK2;
    vec4 c = vec4(b * (1.0 - a) + flame * a, a);
    color = c * (1.0 + m * Brightness);
}
END
technique AsEffect
    pass P0
        renderstate AlphaBlendEnable true
        renderstate SrcBlend SrcAlpha
        renderstate DestBlend InvSrcAlpha
        samplerstate Noise MinFilter Linear
        samplerstate Noise MagFilter Linear
        samplerstate Noise MipFilter Linear
        samplerstate Noise AddressU Wrap
        samplerstate Noise AddressV Wrap
        samplerstate Pattern MinFilter Linear
        samplerstate Pattern MagFilter Linear
        samplerstate Pattern MipFilter Linear
        samplerstate Pattern AddressU Mirror
        samplerstate Pattern AddressV Clamp
        vertex <<END
#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 4) in vec2 a_tc0;
uniform mat4 WorldViewProj;
uniform vec2 c11;
uniform vec2 c12;
uniform vec2 c13;
out vec2 T0;
out vec2 T1;
out vec2 T2;
out vec2 T3;
void main() {
    gl_Position = WorldViewProj * vec4(a_position.xyz, 1.0);
    T0 = a_tc0;
    T1 = a_tc0 + fract(c11);
    T2 = 2.0 * a_tc0 + fract(c12);
    T3 = 3.0 * a_tc0 + fract(c13);
}
END
        fragment <<END
#version 330 core
in vec2 T0;
in vec2 T1;
in vec2 T2;
in vec2 T3;
uniform sampler2D Noise;
uniform sampler2D Pattern;
layout(location = 0) out vec4 color;
void main() {
    vec2 n1 = texture(Noise, T1).rg;
    vec2 n2 = texture(Noise, T2).rg;
    vec2 n3 = texture(Noise, T3).rg;
    vec2 d = (n1 - 0.5) * vec2(0.2, 0.4) + (n2 - 0.5) * vec2(0.2, 0.6) + (n3 - 0.5) * 0.2;
    float k = (1.0 - T0.y) * 0.5 + 0.2;
    color = texture(Pattern, T0 + k * d);
}
END
