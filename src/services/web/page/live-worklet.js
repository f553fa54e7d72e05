'use strict';
// The microphone's samples, already at the context's rate, as 16-bit little-endian frames of
// `frame` samples each, handed to the page as they fill.
class LiveFrames extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.samples = options.processorOptions.frame;
    this.fresh();
  }

  fresh() {
    this.frame = new DataView(new ArrayBuffer(this.samples * 2));
    this.filled = 0;
  }

  process(inputs) {
    const input = inputs[0][0];
    for (let i = 0; input && i < input.length; i++) {
      const s = Math.max(-1, Math.min(1, input[i]));
      this.frame.setInt16(2 * this.filled++, s < 0 ? s * 0x8000 : s * 0x7fff, true);
      if (this.filled === this.samples) {
        this.port.postMessage(this.frame.buffer, [this.frame.buffer]);
        this.fresh();
      }
    }
    return true;
  }
}

registerProcessor('live-frames', LiveFrames);
