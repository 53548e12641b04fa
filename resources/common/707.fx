# The static text (our own program). "Common": the text image (Texture1,
# white text on transparent) times the vertex colour (the sprite's colour,
# its alpha weighed by the text's fade), alpha blended over the frame.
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
