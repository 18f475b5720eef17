// Runs off the page's thread: a directory of tens of thousands of stations takes seconds to
// fetch, parse, merge, collate and store, and the page must keep drawing meanwhile. The
// catalogue travels both ways in slices, each its own message, so that no single copy holds
// the page for long.
import { SLICE, loadDirectory, mergeLoaded, type JobReply, type JobRequest, type LoadedDirectory } from './directoryAnswer';
import { haystack } from './search';
import type { RadioEntry } from './types';
import { storeCatalogueText } from '../state/catalogueStorage';

const worker = self as unknown as Worker;
let loaded: LoadedDirectory | null = null;
let current: RadioEntry[] = [];
let merged: RadioEntry[] = [];

const reply = (message: JobReply, transfer: Transferable[] = []) => worker.postMessage(message, transfer);

async function handle(request: JobRequest): Promise<void> {
  if ('load' in request) {
    loaded = await loadDirectory(fetch, request.load);
    reply({ loaded: true });
  } else if ('entries' in request) {
    current = current.concat(request.entries);
  } else if ('store' in request) {
    reply({ stored: await storeCatalogueText(JSON.stringify(merged)) });
  } else if (loaded) {
    const { catalogue, count, order, renamed } = mergeLoaded(loaded, current);
    current = [];
    merged = catalogue;
    for (let at = 0; at < catalogue.length; at += SLICE) {
      const entries = catalogue.slice(at, at + SLICE);
      reply({ entries, search: entries.map(haystack) });
    }
    reply({ count, order, renamed }, [order.buffer]);
  }
}

self.onmessage = (e: MessageEvent<JobRequest>) => {
  handle(e.data).catch((error: unknown) => reply({ error: String(error) }));
};
