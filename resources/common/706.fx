# The explosion (our own program): one sprite quad drawn as a ball of fire.
# "Main", per pixel, with r the distance from the quad's centre (1 at the
# middle of its edges):
#   noise = mix(NoiseTex.r at uv + noise_shift.xy, at uv + noise_shift.zw,
#               time.x)   (the current and the next noise place, crossfaded
#                          over each unit of time)
#   heat  = clamp(1 - r + (noise - 0.5) * noise_params.x, 0, 1)
#           * (1 - phase_3rd.x * noise_params.z)   (it cools while fading)
#   colour = GradientTex(heat).rgb * mix(color2, color1, heat)
#            * (1 + 0.5 * phase_1st * heat)        (the flash of growth)
#   alpha  = GradientTex(heat).a * smoothstep(0, 1 - noise_params.y, heat)
#            * vertex alpha * phase_3rd.y
# alpha blended over the frame.
technique Main
    pass P0
        renderstate AlphaBlendEnable true
        renderstate SrcBlend SrcAlpha
        renderstate DestBlend InvSrcAlpha
        renderstate CullMode None
        samplerstate GradientTex MinFilter Linear
        samplerstate GradientTex MagFilter Linear
        samplerstate GradientTex AddressU Clamp
        samplerstate GradientTex AddressV Clamp
        samplerstate NoiseTex MinFilter Linear
        samplerstate NoiseTex MagFilter Linear
        samplerstate NoiseTex AddressU Wrap
        samplerstate NoiseTex AddressV Wrap
        fragment <<END
#version 330 core
in vec4 v_diffuse;
in vec4 v_tc0;
uniform sampler2D GradientTex;
uniform sampler2D NoiseTex;
uniform vec3 color1;
uniform vec3 color2;
uniform vec4 noise_shift;
uniform vec3 noise_params;
uniform vec2 time;
uniform vec2 phase_3rd;
uniform float phase_1st;
layout(location = 0) out vec4 color;
void main() {
    vec2 uv = v_tc0.xy;
    float r = length(uv * 2.0 - 1.0);
    float noise = mix(texture(NoiseTex, uv + noise_shift.xy).r,
                      texture(NoiseTex, uv + noise_shift.zw).r, time.x);
    float heat = clamp(1.0 - r + (noise - 0.5) * noise_params.x, 0.0, 1.0);
    heat *= 1.0 - phase_3rd.x * noise_params.z;
    vec4 ramp = texture(GradientTex, vec2(heat, 0.5));
    vec3 rgb = ramp.rgb * mix(color2, color1, heat) * (1.0 + 0.5 * phase_1st * heat);
    float edge = smoothstep(0.0, max(1.0 - noise_params.y, 0.01), heat);
    color = vec4(clamp(rgb, 0.0, 1.0), ramp.a * edge * v_diffuse.a * phase_3rd.y);
}
END
