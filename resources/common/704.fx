# The rotation: the picture turned about the centre (-"offset") by the
# 2 x 2 matrix "coord_transf" (row vectors), in picture pixels' proportions
# (Scale.x / Scale.y is the picture's aspect), moved there by the mask's
# share.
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
uniform vec2 Scale;
uniform vec4 coord_transf;
uniform vec2 offset;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 aspect = vec2(Scale.x / Scale.y, 1.0);
    vec2 p = (t + offset) * aspect;
    vec2 turned = vec2(p.x * coord_transf.x + p.y * coord_transf.z,
                       p.x * coord_transf.y + p.y * coord_transf.w);
    vec2 source = turned / aspect - offset;
    vec3 E = texture(Background, mix(t, source, m)).rgb;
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
uniform vec2 Scale;
uniform vec4 coord_transf;
uniform vec2 offset;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 aspect = vec2(Scale.x / Scale.y, 1.0);
    vec2 p = (t + offset) * aspect;
    vec2 turned = vec2(p.x * coord_transf.x + p.y * coord_transf.z,
                       p.x * coord_transf.y + p.y * coord_transf.w);
    vec2 source = turned / aspect - offset;
    vec3 E = texture(Background, mix(t, source, m)).rgb;
    color = vec4(mix(texture(Background, t).rgb, E, m), 1.0);
}
END
