#pragma once

// The window's benchmark cases. Each makes its inputs in a temporary folder, prints its
// line and returns whether it kept its bound.
bool create_tab_responsiveness(int runs);
bool choose_patches_tab(int runs);
