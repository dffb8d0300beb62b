#pragma once
// Times the steps of the program's end in the logging category "velamo.teardown" (off by
// default; QT_LOGGING_RULES="velamo.teardown.debug=true" turns it on), so that an exit that
// lingers after a user's session shows where its time went.
namespace velamo {

// The end begins: the clock starts from here.
void teardownBegins();
// Called first in the program: the end's last step, the objects freed after main, is timed
// from an exit handler.
void timeTheLastStep();
// One step of the end is done: its time, and the time since the end began, are logged.
void teardownStep(const char* step);

} // namespace velamo
