// Runs off the page's thread: a directory of tens of thousands of stations takes seconds to
// parse, merge and collate, and the page must keep drawing meanwhile.
import { mergeAnswer, type MergedAnswer } from './directoryAnswer';
import type { RadioEntry } from './types';

export interface MergeRequest {
  body: Uint8Array;
  current: RadioEntry[];
}

export type MergeReply = { ok: true; merged: MergedAnswer } | { ok: false; error: string };

self.onmessage = (e: MessageEvent<MergeRequest>) => {
  let reply: MergeReply;
  try {
    reply = { ok: true, merged: mergeAnswer(e.data.body, e.data.current) };
  } catch (error) {
    reply = { ok: false, error: String(error) };
  }
  (self as unknown as Worker).postMessage(reply, reply.ok ? [reply.merged.order.buffer] : []);
};
