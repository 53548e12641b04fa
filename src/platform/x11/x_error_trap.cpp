/*
 * Hands X errors of the trapped display to firstError while a trap lives, and errors of other
 * displays to the handler that was set before. The globals and the swapped process-wide handler
 * are why only one trap may exist at a time.
 */
#include "platform/x11/x_error_trap.h"

namespace lumivane::x11 {

namespace {
Display* trappedDisplay = nullptr;
int firstError = 0;
XErrorHandler outerHandler = nullptr;

int RecordError(Display* display, XErrorEvent* error) {
    if (display != trappedDisplay)
        return outerHandler != nullptr ? outerHandler(display, error) : 0;
    // Only the first failure's code is kept.
    if (firstError == 0)
        firstError = error->error_code;
    return 0;
}
}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    // Errors of earlier requests belong to whoever handled errors before.
    XSync(display_, False);
    trappedDisplay = display_;
    firstError = 0;
    previous_ = XSetErrorHandler(RecordError);
    outerHandler = previous_;
}

XErrorTrap::~XErrorTrap() {
    // Syncs before putting the old handler back, so errors of requests made under the trap still
    // reach RecordError.
    XSync(display_, False);
    XSetErrorHandler(previous_);
    trappedDisplay = nullptr;
    outerHandler = nullptr;
}

bool XErrorTrap::Failed() {
    XSync(display_, False);
    return firstError != 0;
}

int XErrorTrap::errorCode() const {
    return firstError;
}

}  // namespace lumivane::x11
