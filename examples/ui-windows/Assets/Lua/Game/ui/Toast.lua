local Toast = {}
Toast.__index = Toast
return Toast
