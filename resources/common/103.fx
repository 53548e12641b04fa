# The radial wave: rings around "center" (distance r measured with
# "bg_scale_factor", which keeps them round), w = sin(r frequency - time),
# move the picture along the radius by amplitude w (picture texture
# units), scaled by the mask; time grows for rings that travel outwards.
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
uniform vec2 bg_scale_factor;
uniform vec2 center;
uniform float frequency;
uniform float amplitude;
uniform float time;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 d = (t - center) * bg_scale_factor;
    float r = length(d);
    vec2 radial = r > 0.0 ? d / r : vec2(0.0);
    float w = sin(r * frequency - time);
    vec3 E = texture(Background, t + radial * (amplitude * w * m)).rgb;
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
uniform vec2 bg_scale_factor;
uniform vec2 center;
uniform float frequency;
uniform float amplitude;
uniform float time;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 d = (t - center) * bg_scale_factor;
    float r = length(d);
    vec2 radial = r > 0.0 ? d / r : vec2(0.0);
    float w = sin(r * frequency - time);
    vec3 E = texture(Background, t + radial * (amplitude * w * m)).rgb;
    color = vec4(mix(texture(Background, t).rgb, E, m), 1.0);
}
END
