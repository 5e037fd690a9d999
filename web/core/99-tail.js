
  return Core;
})();
