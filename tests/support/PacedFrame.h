#pragma once

namespace vesko::engine {
class Engine;
}

namespace vesko::test {

class TestEngine;

// Makes every frame of a headless engine on the virtual clock last its virtual length in real time too while
// an HTTP transfer is in flight. A reply time-out counts frame time, and frames stepped as fast as a test or
// a benchmark can would otherwise let ten seconds pass while the loopback server, slowed by a busy machine,
// is still answering. TestEngine, FolderEngine and PhoneProcess pace their engines from the start.
void PaceFramesWhileTransfersRun(engine::Engine& a_engine);

// How long the last frame of a paced engine waited, in milliseconds (0 when it did not): a frame benchmark
// takes it off what it measures.
double LastPacingWaitMs();

// TestEngine::StepSeconds as fast as frames go even while a transfer is in flight: only for a test whose
// server holds the reply, so that nothing but a time-out can come meanwhile.
void StepSecondsWhileHeld(TestEngine& a_engine, double a_seconds);

}  // namespace vesko::test
