// SPDX-License-Identifier: MIT
// sound.js -- the game's sounds through Web Audio: each sample made into a
// buffer the first time it plays, its voices kept so that the game can stop
// them.

const AudioContextClass = window.AudioContext || window.webkitAudioContext;
// Made when the first sound plays or the player first presses, not while the
// page loads: making it is most of what a cold start spends in the page's own
// script, and a browser keeps it suspended until a press anyway.
let audio;  // undefined until made; null when the browser has no Web Audio
let level = null;

function context() {
  if (audio === undefined) {
    try {
      audio = new AudioContextClass();
      // The library gives each side half of a sound played in the centre.
      level = audio.createGain();
      level.gain.value = 0.5;
      level.connect(audio.destination);
    } catch (error) {
      audio = null;
    }
  }
  return audio;
}
// Every voice held still while a replay is paused, and going on after.
export function pauseSound(pause) {
  if (audio) {
    if (pause) {
      audio.suspend();
    } else {
      audio.resume();
    }
  }
}

const buffers = new Map();  // the game's number of a sound -> its AudioBuffer
const voices = new Map();   // the game's number of a sound -> its voices playing

// Browsers start a page's sound suspended until the player does something.
export function wake() {
  if (context() !== null && audio.state === 'suspended') {
    audio.resume();
  }
}

function bufferOf(number, bytes, bits, channels, rate) {
  let buffer = buffers.get(number);
  if (buffer !== undefined) {
    return buffer;
  }
  const data = bytes();
  const frames = Math.floor(data.length / (channels * bits / 8));
  buffer = audio.createBuffer(channels, Math.max(frames, 1), rate);
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  for (let channel = 0; channel < channels; channel++) {
    const out = buffer.getChannelData(channel);
    for (let i = 0; i < frames; i++) {
      const at = i * channels + channel;
      out[i] = bits === 16 ? view.getInt16(at * 2, true) / 32768 : (data[at] - 128) / 128;
    }
  }
  buffers.set(number, buffer);
  return buffer;
}

// A voice of the game's sound `number`; `bytes` gives its samples, copied out
// of the game's memory only the first time.
export function play(number, loop, bytes, bits, channels, rate) {
  if (context() === null) {
    return;
  }
  const source = audio.createBufferSource();
  source.buffer = bufferOf(number, bytes, bits, channels, rate);
  source.loop = loop;
  source.connect(level);
  if (!voices.has(number)) {
    voices.set(number, new Set());
  }
  const playing = voices.get(number);
  playing.add(source);
  source.onended = () => playing.delete(source);
  source.start();
}

export function stop(number) {
  const playing = voices.get(number);
  if (playing !== undefined) {
    for (const voice of playing) {
      voice.stop();
    }
    playing.clear();
  }
}

export function silence() {
  for (const number of voices.keys()) {
    stop(number);
  }
}
