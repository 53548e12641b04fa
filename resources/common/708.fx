# The lightning (our own program). The bolt's quads go into a glow target
# with "BlendMask_Max" (Texture1 times the vertex colour, alpha included,
# overlapping quads keeping the brighter); the target (g, with weight
# w = g.a) is then laid over the picture, the whole picture quad at once:
#   "CommonTex"           Texture1 = target: g alpha blended over the frame
#   "Blend_ScreenTex"     Texture1 = picture p, Texture2 = target:
#                         1 - (1 - p)(1 - g.rgb * w), opaque
#   "Blend_ColorDodgeTex" as screen: p / (1 - g.rgb * w), at most 1, opaque
#   "Blend_SumTex"        Texture1 = target: g.rgb * w added to the frame
technique BlendMask_Max
    pass P0
        renderstate AlphaBlendEnable true
        renderstate BlendOp Max
        renderstate SrcBlend One
        renderstate DestBlend One
        renderstate ColorWriteEnable Red|Green|Blue|Alpha
        renderstate CullMode None
        samplerstate Texture1 MinFilter Linear
        samplerstate Texture1 MagFilter Linear
        samplerstate Texture1 AddressU Wrap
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
technique CommonTex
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
in vec4 v_tc0;
uniform sampler2D Texture1;
layout(location = 0) out vec4 color;
void main() {
    color = texture(Texture1, v_tc0.xy);
}
END
technique Blend_ScreenTex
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
layout(location = 0) out vec4 color;
void main() {
    vec3 picture = texture(Texture1, v_tc0.xy).rgb;
    vec4 glow = texture(Texture2, v_tc0.xy);
    vec3 light = clamp(glow.rgb * glow.a, 0.0, 1.0);
    color = vec4(1.0 - (1.0 - picture) * (1.0 - light), 1.0);
}
END
technique Blend_ColorDodgeTex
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
layout(location = 0) out vec4 color;
void main() {
    vec3 picture = texture(Texture1, v_tc0.xy).rgb;
    vec4 glow = texture(Texture2, v_tc0.xy);
    vec3 light = clamp(glow.rgb * glow.a, 0.0, 1.0);
    color = vec4(min(picture / max(1.0 - light, vec3(1.0 / 255.0)), 1.0), 1.0);
}
END
technique Blend_SumTex
    pass P0
        renderstate AlphaBlendEnable true
        renderstate SrcBlend SrcAlpha
        renderstate DestBlend One
        renderstate CullMode None
        samplerstate Texture1 MinFilter Linear
        samplerstate Texture1 MagFilter Linear
        samplerstate Texture1 AddressU Clamp
        samplerstate Texture1 AddressV Clamp
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Texture1;
layout(location = 0) out vec4 color;
void main() {
    color = texture(Texture1, v_tc0.xy);
}
END
