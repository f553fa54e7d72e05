'use strict';
// 实时广播: the browser's microphone, resampled by the audio context to 16 kHz mono, sent in
// 20 ms frames over a WebSocket to the station, which plays it into the zones ticked until 结束讲话,
// until the page closes, or until the station ends it and says why.

const LIVE_RATE = 16000;
const LIVE_FRAME = LIVE_RATE / 50;
// Frames waiting in the browser for a slow network: past this they are dropped, not queued, so
// what is heard stays close to what is said.
const LIVE_MOST_WAITING = 5 * LIVE_FRAME * 2;

let live = null; // { socket, context, stream } while the microphone is open

function showLive(state) {
  $('live-button').textContent = live ? '结束讲话' : '开始讲话';
  $('live-button').classList.toggle('speaking', !!live);
  $('live-state').textContent = state || '';
  $('live-state').hidden = !state;
}

function endLive(why) {
  if (live) {
    const { socket, context, stream } = live;
    live = null;
    socket.close();
    stream.getTracks().forEach((track) => track.stop());
    context.close();
  }
  if (why) $('live-error').textContent = why;
  showLive('');
}

async function startLive() {
  $('live-error').textContent = '';
  const zones = tickedZones($('live-zones'));
  let stream;
  try {
    stream = await navigator.mediaDevices.getUserMedia({
      audio: { channelCount: 1, echoCancellation: true, noiseSuppression: true },
    });
  } catch (error) {
    $('live-error').textContent = '无法使用话筒：' + error.message;
    return;
  }
  const context = new AudioContext({ sampleRate: LIVE_RATE, latencyHint: 'interactive' });
  try {
    await context.audioWorklet.addModule('/live-worklet.js');
  } catch (error) {
    stream.getTracks().forEach((track) => track.stop());
    context.close();
    $('live-error').textContent = '浏览器无法处理话筒的声音：' + error.message;
    return;
  }
  const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
  const socket = new WebSocket(
    `${scheme}//${location.host}/api/live?csrf=${encodeURIComponent(csrf)}`);
  live = { socket, context, stream };
  showLive('正在接通…');
  socket.onopen = () => socket.send(JSON.stringify({ zones, rate: LIVE_RATE }));
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    if (message.live) {
      showLive('● 话筒已打开，正在讲话（' + (zones.length ? zones.join('、') : '所有分区') + '）');
    }
    if (message.error) endLive(message.error);
  };
  socket.onclose = () => { if (live && live.socket === socket) endLive('讲话已断开'); };
  const frames = new AudioWorkletNode(context, 'live-frames',
    { processorOptions: { frame: LIVE_FRAME } });
  frames.port.onmessage = (event) => {
    if (socket.readyState === WebSocket.OPEN && socket.bufferedAmount < LIVE_MOST_WAITING) {
      socket.send(event.data);
    }
  };
  context.createMediaStreamSource(stream).connect(frames);
  frames.connect(context.destination); // silent; only a node that reaches the output is run
}

if (!window.isSecureContext || !navigator.mediaDevices) {
  $('live-insecure').hidden = false;
  $('live-button').hidden = true;
} else {
  $('live-button').addEventListener('click', () => (live ? endLive() : startLive()));
}
window.addEventListener('pagehide', () => endLive());
