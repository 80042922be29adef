#pragma once

// The game's one registration place. Registers the component classes of the framework and of the
// game folders under their names in JSON documents, and hands the application root the data
// modules, screens and states it registers at start-up. The program calls it once, before it
// loads the boot scene; calling it again registers the same again.
void RegisterGame();
