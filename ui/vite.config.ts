import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { createServer, type Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const JSX = { jsx: { runtime: 'automatic', importSource: 'preact' } } as const;

/**
 * Draws the main window's first frame into index.html (app/firstFrame.tsx), with the head script
 * that applies the stored theme before the first paint and starts the bundle once the document
 * has loaded (why: app/firstFrame.tsx). The script is a file of its own: the page's policy runs
 * only the program's own script files, never inline code.
 */
function firstFrame(): Plugin {
  let frameHtml = '';
  let headFile = '';
  return {
    name: 'ondalume-first-frame',
    apply: 'build',
    async buildStart() {
      const server = await createServer({
        configFile: false,
        root: fileURLToPath(new URL('.', import.meta.url)),
        logLevel: 'error',
        appType: 'custom',
        server: { middlewareMode: true, hmr: false, ws: false },
        oxc: JSX,
      });
      try {
        const frame = (await server.ssrLoadModule('/src/app/firstFrame.tsx')) as typeof import('./src/app/firstFrame');
        frameHtml = frame.firstFrameHtml();
        const source = frame.headScript();
        headFile = `assets/head-${createHash('sha256').update(source).digest('hex').slice(0, 8)}.js`;
        this.emitFile({ type: 'asset', fileName: headFile, source });
      } finally {
        await server.close();
      }
    },
    transformIndexHtml: {
      // after Vite has put the bundle's tag into the page, so that it can be taken out again
      order: 'post',
      handler(html) {
        const app = '<div id="app"></div>';
        if (!html.includes(app)) throw new Error('index.html has no empty #app to draw the first frame into');
        const bundles = [...html.matchAll(/<script type="module"[^>]*? src="([^"]+)"[^>]*><\/script>\s*/g)];
        if (bundles.length !== 1) throw new Error(`index.html should load one bundle, found ${bundles.length}`);
        const [tag, bundle] = bundles[0];
        return {
          html: html.replace(tag, '').replace(app, `<div id="app">${frameHtml}</div>`),
          tags: [{ tag: 'script', attrs: { src: `./${headFile}`, 'data-app': bundle }, injectTo: 'head' }],
        };
      },
    },
  };
}

export default defineConfig({
  base: './',
  oxc: JSX,
  plugins: [firstFrame()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/ondalume-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: (info) =>
          info.names.some((n) => n.endsWith('.css')) ? 'assets/ondalume-[hash][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
