// Runs off the page's thread: a directory of tens of thousands of stations takes seconds to
// parse, merge and collate, and the page must keep drawing meanwhile. The catalogue travels
// both ways in slices, each its own message, so that no single copy holds the page for long.
import { SLICE, mergeAnswer, type MergeReply, type MergeRequest } from './directoryAnswer';
import type { RadioEntry } from './types';

const worker = self as unknown as Worker;
let current: RadioEntry[] = [];

self.onmessage = (e: MessageEvent<MergeRequest>) => {
  if ('entries' in e.data) {
    current = current.concat(e.data.entries);
    return;
  }
  try {
    const { catalogue, count, order } = mergeAnswer(e.data.body, current);
    for (let at = 0; at < catalogue.length; at += SLICE) worker.postMessage({ entries: catalogue.slice(at, at + SLICE) } satisfies MergeReply);
    worker.postMessage({ count, order } satisfies MergeReply, [order.buffer]);
  } catch (error) {
    worker.postMessage({ error: String(error) } satisfies MergeReply);
  }
};
