# The stream, over the brush mesh with screen texture coordinates t.
# "Noise" displaces the picture by two copies of a noise map scrolling along
# the stream, by at most "noise_amplitude", with the mask's alpha; it blends
# with the blend factors in force. "ColorWaves" lays the picture shifted by
# one band's "shift" where its colour is close to "base_color", fading out at
# the squared distance 3 (1 - treshold); a treshold of 1 shows nothing.
technique Noise
    pass P0
        renderstate CullMode None
        renderstate AlphaBlendEnable true
        samplerstate NoiseMap MinFilter Linear
        samplerstate NoiseMap MagFilter Linear
        samplerstate NoiseMap MipFilter Linear
        samplerstate NoiseMap AddressU Wrap
        samplerstate NoiseMap AddressV Wrap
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
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D NoiseMap;
uniform sampler2D Mask;
uniform sampler2D Background;
uniform vec2 bump_scale;
uniform vec2 noise_shift;
uniform float noise_amplitude;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    vec2 q1 = t * bump_scale + noise_shift;
    vec2 q2 = q1 + noise_shift;
    vec4 n1 = texture(NoiseMap, q1);
    vec4 n2 = texture(NoiseMap, q2);
    float m = texture(Mask, t).a;
    float A = noise_amplitude;
    vec2 offset = vec2((n1.r + n2.g) * A - A, (n1.g + n2.r) * A - A);
    color = vec4(texture(Background, t + m * offset).rgb, m);
}
END
technique ColorWaves
    masked Mask
    pass P0
        renderstate CullMode None
        renderstate AlphaBlendEnable true
        renderstate SrcBlend SrcAlpha
        renderstate DestBlend InvSrcAlpha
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
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Mask;
uniform sampler2D Background;
uniform vec3 base_color;
uniform float treshold;
uniform vec2 shift;
uniform float transluency;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    vec2 s = t + shift;
    vec3 c = texture(Background, s).rgb;
    vec3 difference = base_color - c;
    float e = dot(difference, difference);
    float open = 1.0 - treshold;
    float closeness = open > 0.0 ? (1.0 - e / 3.0 - treshold) / open : 0.0;
    color = vec4(c, closeness * texture(Mask, t).a * texture(Mask, s).a * transluency);
}
END
