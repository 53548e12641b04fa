# The drift: the painted part of the picture drawn displaced by "Direction"
# (picture texture units), scaled by the mask's alpha. "Main" lays the result
# over the frame with alpha 1 inside the mask and 0 outside; "MainFX" is the
# chained full-screen pass and writes every pixel.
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
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Background;
uniform sampler2D Mask;
uniform vec2 Direction;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    color = vec4(texture(Background, t + Direction * m).rgb, m > 0.0 ? 1.0 : 0.0);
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
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Background;
uniform sampler2D Mask;
uniform vec2 Direction;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    color = vec4(texture(Background, t + Direction * m).rgb, m > 0.0 ? 1.0 : 0.0);
}
END
