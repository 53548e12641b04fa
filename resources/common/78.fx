# The pattern brush: the image "Pattern" tiled over the picture at
# t "coord_transf" (row vectors; scaled to tiles, turned, mirrored) +
# "offset", wrapping. It is laid on with its own alpha times the mask's.
# ("scale", the image's aspect, is set by the player but not needed.)
# "Main" blends it over the frame (nothing where the mask is clear, so
# only over the mask's footprint); "MainFX" writes every pixel.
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
        samplerstate Pattern MinFilter Linear
        samplerstate Pattern MagFilter Linear
        samplerstate Pattern MipFilter Linear
        samplerstate Pattern AddressU Wrap
        samplerstate Pattern AddressV Wrap
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Background;
uniform sampler2D Mask;
uniform sampler2D Pattern;
uniform vec4 coord_transf;
uniform vec2 offset;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 tile = vec2(t.x * coord_transf.x + t.y * coord_transf.z,
                     t.x * coord_transf.y + t.y * coord_transf.w) + offset;
    vec4 P = texture(Pattern, tile);
    color = vec4(P.rgb, P.a * m);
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
        samplerstate Pattern MinFilter Linear
        samplerstate Pattern MagFilter Linear
        samplerstate Pattern MipFilter Linear
        samplerstate Pattern AddressU Wrap
        samplerstate Pattern AddressV Wrap
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Background;
uniform sampler2D Mask;
uniform sampler2D Pattern;
uniform vec4 coord_transf;
uniform vec2 offset;
layout(location = 0) out vec4 color;
void main() {
    vec2 t = v_tc0.xy;
    float m = texture(Mask, t).a;
    vec2 tile = vec2(t.x * coord_transf.x + t.y * coord_transf.z,
                     t.x * coord_transf.y + t.y * coord_transf.w) + offset;
    vec4 P = texture(Pattern, tile);
    color = vec4(mix(texture(Background, t).rgb, P.rgb, P.a * m), 1.0);
}
END
