/*
 * Starts the shared area level with the clinic's plan; the first patient is due after 3 seconds.
 */
#include "levels/clinic/clinic.h"

#include "levels/clinic/clinic_plan.h"

namespace lumora {

Treatment_View::Treatment_View() : AreaLevel(clinicArea, clinic::plan(), {.firstCustomerAfter = 3}) {}

} // namespace lumora
