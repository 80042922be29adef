#pragma once

// Registers the race's component classes for JSON documents.
void RegisterRaceComponents();
