// Loaded with `node --import` before the page's logic tests: the page's object kinds module
// (js/object_kinds.js) is made by the build from the game's field tables and is not in the
// source tree, so an import of it from the page's scripts resolves to the file the build made,
// named by BRINDLEMARK_OBJECT_KINDS.
import {register} from 'node:module';
import {pathToFileURL} from 'node:url';

const made = process.env.BRINDLEMARK_OBJECT_KINDS;
if (!made) throw new Error('BRINDLEMARK_OBJECT_KINDS names no made object_kinds.js (build the program first)');
const url = JSON.stringify(pathToFileURL(made).href);
register('data:text/javascript,' + encodeURIComponent(`
export async function resolve(specifier, context, next) {
  if (specifier === './object_kinds.js' && context.parentURL?.includes('/webmenu/page/js/')) {
    return {url: ${url}, shortCircuit: true};
  }
  return next(specifier, context);
}`));
