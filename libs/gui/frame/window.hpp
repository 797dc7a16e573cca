#pragma once
// The window program's entry: what precedes the window (crash hook, language, kernel signals), the
// window with its OpenGL 3.3 core context, the application state built for it, the run loop that sleeps
// until input or a repaint is due, and the exit.
namespace vx::gui {

// The process's exit status when the window could not open (1, after one "Error: " line); on a normal
// close the process ends inside, with status 0.
int gui_main(int argc, char** argv);

}  // namespace vx::gui
