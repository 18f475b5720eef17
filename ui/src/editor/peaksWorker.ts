// Runs off the page's thread: reads an MP3's frames for the estimated waveform and hands the
// file back untouched (both travel by transfer, so neither side copies an hour of audio).
import { frameLevelPeaks } from './frame_levels';

export interface EstimateRequest {
  file: ArrayBuffer;
}

export interface EstimateAnswer {
  file: ArrayBuffer;
  peaks: { data: Float32Array; duration: number } | null;
}

self.onmessage = (e: MessageEvent<EstimateRequest>) => {
  const { file } = e.data;
  const peaks = frameLevelPeaks(file);
  const answer: EstimateAnswer = { file, peaks };
  (self as unknown as Worker).postMessage(answer, peaks ? [file, peaks.data.buffer] : [file]);
};
