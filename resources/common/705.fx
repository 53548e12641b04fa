# The bend: the picture turned about "Center" by an angle that grows with
# the distance r from it, Angle (1 + Bend r), r measured in the units of
# Scale.xy (picture heights over the texture scale; Scale.zw maps back),
# moved there by the mask's share. "Main" draws over the effect's own
# quad, whose texture coordinates are its place on the picture.
# "Main" lays the result E over the frame with the mask's alpha m (blended):
# it changes nothing where the mask is clear, so it is drawn only over the
# mask's footprint. "MainFX" is the chained full-screen pass: it writes every
# pixel, the frame mixed with E by m, so outside the mask the frame passes
# through unchanged. t is the picture quad's texture coordinate.
technique Main
    masked Mask
    pass P0
        renderstate CullMode None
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
uniform vec4 Scale;
uniform vec2 Center;
uniform float Angle;
uniform float Bend;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 p = (t - Center) * Scale.xy;
    float a = Angle * (1.0 + Bend * length(p));
    vec2 turned = vec2(p.x * cos(a) - p.y * sin(a), p.x * sin(a) + p.y * cos(a));
    vec3 E = texture(Background, mix(t, Center + turned * Scale.zw, m)).rgb;
    color = vec4(E, m);
}
END
technique MainFX
    pass P0
        renderstate CullMode None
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
uniform vec4 Scale;
uniform vec2 Center;
uniform float Angle;
uniform float Bend;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 p = (t - Center) * Scale.xy;
    float a = Angle * (1.0 + Bend * length(p));
    vec2 turned = vec2(p.x * cos(a) - p.y * sin(a), p.x * sin(a) + p.y * cos(a));
    vec3 E = texture(Background, mix(t, Center + turned * Scale.zw, m)).rgb;
    color = vec4(mix(texture(Background, t).rgb, E, m), 1.0);
}
END
