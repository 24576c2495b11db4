#pragma once

namespace vesko::engine {

// The interface's component kinds and enums register when the program starts, all from one file, so that a
// template can name a kind that no code refers to. Calling this keeps that file in the program; the interface
// calls it itself, and a program that instantiates templates before any interface code runs calls it first.
void LinkUiKinds();

}  // namespace vesko::engine
