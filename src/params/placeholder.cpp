// Parameters and controls.
