#pragma once
// The processor time this process has used so far, every thread counted.

namespace lumivane {

double ProcessCpuSeconds();

}  // namespace lumivane
