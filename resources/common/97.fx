# The glow of glowing sprites (the discharge effect). Three steps a frame:
# "Blend_Max" draws the sprites' shapes (Texture1 times the vertex colour)
# into the cleared glow target, alpha included, overlapping shapes keeping
# the brighter;
# "Blend_Screen" or "Blend_Normal" lays the glow over the picture drawn so
# far (Texture1) across the whole picture: the glow's weight is the target's
# alpha (Texture2) times BlendColor.a, its colour BlendColor.rgb, screened
# (1 - (1 - picture)(1 - colour * weight)) or mixed in by the weight;
# "Common" draws the sprites themselves (Texture1 times the vertex colour)
# alpha blended on top.
technique Blend_Max
    pass P0
        renderstate AlphaBlendEnable true
        renderstate BlendOp Max
        renderstate SrcBlend One
        renderstate DestBlend One
        renderstate ColorWriteEnable Red|Green|Blue|Alpha
        renderstate CullMode None
        samplerstate Texture1 MinFilter Linear
        samplerstate Texture1 MagFilter Linear
        samplerstate Texture1 AddressU Clamp
        samplerstate Texture1 AddressV Clamp
        fragment <<END
#version 330 core
in vec4 v_diffuse;
in vec4 v_tc0;
uniform sampler2D Texture1;
layout(location = 0) out vec4 color;
void main() {
    color = texture(Texture1, v_tc0.xy) * v_diffuse;
}
END
technique Blend_Screen
    pass P0
        renderstate AlphaBlendEnable false
        renderstate CullMode None
        samplerstate Texture1 MinFilter Linear
        samplerstate Texture1 MagFilter Linear
        samplerstate Texture1 AddressU Clamp
        samplerstate Texture1 AddressV Clamp
        samplerstate Texture2 MinFilter Linear
        samplerstate Texture2 MagFilter Linear
        samplerstate Texture2 AddressU Clamp
        samplerstate Texture2 AddressV Clamp
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform vec4 BlendColor;
layout(location = 0) out vec4 color;
void main() {
    vec3 picture = texture(Texture1, v_tc0.xy).rgb;
    float weight = texture(Texture2, v_tc0.xy).a * BlendColor.a;
    vec3 glow = clamp(BlendColor.rgb * weight, 0.0, 1.0);
    color = vec4(1.0 - (1.0 - picture) * (1.0 - glow), 1.0);
}
END
technique Blend_Normal
    pass P0
        renderstate AlphaBlendEnable false
        renderstate CullMode None
        samplerstate Texture1 MinFilter Linear
        samplerstate Texture1 MagFilter Linear
        samplerstate Texture1 AddressU Clamp
        samplerstate Texture1 AddressV Clamp
        samplerstate Texture2 MinFilter Linear
        samplerstate Texture2 MagFilter Linear
        samplerstate Texture2 AddressU Clamp
        samplerstate Texture2 AddressV Clamp
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform vec4 BlendColor;
layout(location = 0) out vec4 color;
void main() {
    vec3 picture = texture(Texture1, v_tc0.xy).rgb;
    float weight = clamp(texture(Texture2, v_tc0.xy).a * BlendColor.a, 0.0, 1.0);
    color = vec4(mix(picture, BlendColor.rgb, weight), 1.0);
}
END
technique Common
    pass P0
        renderstate AlphaBlendEnable true
        renderstate SrcBlend SrcAlpha
        renderstate DestBlend InvSrcAlpha
        renderstate CullMode None
        samplerstate Texture1 MinFilter Linear
        samplerstate Texture1 MagFilter Linear
        samplerstate Texture1 AddressU Clamp
        samplerstate Texture1 AddressV Clamp
        fragment <<END
#version 330 core
in vec4 v_diffuse;
in vec4 v_tc0;
uniform sampler2D Texture1;
layout(location = 0) out vec4 color;
void main() {
    color = texture(Texture1, v_tc0.xy) * v_diffuse;
}
END
