// Runs off the page's thread: a directory of tens of thousands of stations takes seconds to
// fetch, parse, merge, collate and turn into stored text, and the page must keep drawing
// meanwhile. The new catalogue goes back in slices, each its own message, so that no single
// read holds the page for long.
import { SLICE, loadDirectory, mergeLoaded, type JobReply, type JobRequest, type LoadedDirectory } from './directoryAnswer';
import { joinEntryTexts } from './catalogueStore';
import type { RadioEntry } from './types';
import { storeCatalogueText } from '../state/catalogueStorage';

const worker = self as unknown as Worker;
let loaded: LoadedDirectory | null = null;
/** the stored text of each entry of the catalogue merged last */
let texts: string[] = [];

const reply = (message: JobReply, transfer: Transferable[] = []) => worker.postMessage(message, transfer);

async function handle(request: JobRequest): Promise<void> {
  if ('load' in request) {
    loaded = await loadDirectory(fetch, request.load);
    reply({ loaded: true });
  } else if ('store' in request) {
    reply({ stored: await storeCatalogueText(joinEntryTexts(texts)) });
  } else if (loaded) {
    const { catalogue, count, order, renamed } = mergeLoaded(loaded, JSON.parse(request.merge) as RadioEntry[]);
    texts = catalogue.map((e) => JSON.stringify(e));
    for (let at = 0; at < texts.length; at += SLICE) reply({ texts: texts.slice(at, at + SLICE) });
    reply({ count, order, renamed }, [order.buffer]);
  }
}

self.onmessage = (e: MessageEvent<JobRequest>) => {
  handle(e.data).catch((error: unknown) => reply({ error: String(error) }));
};
