// Run in the main window by the test build (ONDALUME_DESKTOP_TEST_SCRIPT): 300 sequential
// bridge calls of an instant command, and as many fetches of a small recording through the
// scheme that serves the page's files (the floor that one request through WebKit sets), taken
// in turns;
// writes the mean of each to the console.
(async () => {
  try {
  const b = window.__ONDALUME__;
  const calls = 300;
  const list = await b.invoke('list_recordings', { outputDir: '__RECORDS__' });
  const file = b.fileUrl(list[0].path);
  // WebKit's clock has a coarse grain (a millisecond here): the mean of many calls resolves
  // finer than any one reading.
  const mean = (list) => list.reduce((sum, x) => sum + x, 0) / list.length;
  const call = [], fetched = [];
  for (let i = 0; i < 20; i++) {  // warm both paths
    await b.invoke('get_recording', {});
    await (await fetch(file)).text();
  }
  for (let i = 0; i < calls; i++) {
    let start = performance.now();
    await b.invoke('get_recording', {});
    call.push(performance.now() - start);
    start = performance.now();
    await (await fetch(file)).text();
    fetched.push(performance.now() - start);
  }
  console.log('bridge-calls ' + JSON.stringify({ call: mean(call), fetch: mean(fetched) }));
  } catch (error) {
    console.log('bridge-calls-failed ' + String(error));
  }
})();
