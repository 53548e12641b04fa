# The background copy: the picture seen "offset" away (picture texture
# units), like a clone stamp. The mirrored addressing turns an offset of 1
# into a mirrored copy.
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
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Background;
uniform sampler2D Mask;
uniform vec2 offset;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec3 E = texture(Background, t + offset).rgb;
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
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Background;
uniform sampler2D Mask;
uniform vec2 offset;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec3 E = texture(Background, t + offset).rgb;
    color = vec4(mix(texture(Background, t).rgb, E, m), 1.0);
}
END
