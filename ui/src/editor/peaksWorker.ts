// The waveform's worker: one recording's peaks, off the page's thread.
import { servePeaks, type Port } from './peaksJob';

servePeaks(self as unknown as Port);
