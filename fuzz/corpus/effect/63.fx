# The heat haze of the flame layer: the finished frame ("SceneTex") drawn
# displaced by two copies of a bump map drifting against each other, by at
# most "stenght" in each direction. The quad is transformed by the fixed
# pipeline; blending is off.
technique BumpmapDistortLow2
    pass P0
        renderstate AlphaBlendEnable false
        samplerstate SceneTex MinFilter Linear
        samplerstate SceneTex MagFilter Linear
        samplerstate SceneTex MipFilter Linear
        samplerstate SceneTex AddressU Mirror
        samplerstate SceneTex AddressV Mirror
        samplerstate Bumpmap MinFilter Linear
        samplerstate Bumpmap MagFilter Linear
        samplerstate Bumpmap AddressU Wrap
        samplerstate Bumpmap AddressV Wrap
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D SceneTex;
uniform sampler2D Bumpmap;
uniform float stenght;
uniform vec2 bump_scale;
uniform vec2 Offset;
layout(location = 0) out vec4 color;
void main() {
    vec2 uv = v_tc0.xy;
    // The first copy exchanges u and v; the second takes the x offset twice.
    vec4 a = texture(Bumpmap, vec2(uv.y * bump_scale.y + Offset.x, uv.x * bump_scale.x + Offset.y));
    vec4 b = texture(Bumpmap, vec2(uv.x * bump_scale.x + Offset.x, uv.y * bump_scale.y + Offset.x));
    vec2 d = stenght * vec2(a.r + b.r, a.g + b.g) - vec2(stenght);
    color = texture(SceneTex, uv + d);
}
END
