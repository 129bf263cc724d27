// The engine program: its entry function and the engine it registers.
//
//   int main(int argc, char* argv[], char* envp[]) { return engine::program_entry(argc, argv, envp); }
//
// Only the program path (argument 0) is read, to find the program folder; no command comes from the
// command line.
#pragma once


namespace engine {

// Prints "startup_info.txt" from the program folder, runs the chosen engine entry, and returns the exit
// status 0 once it has ended; an empty registry ends the program with exit code 1.
int program_entry(int argc, char* argv[], char* envp[]);

// The entry of the program's engine: builds the engine, its options and the front end, runs the command
// loop and tears everything down.
void run_engine();

}  // namespace engine
