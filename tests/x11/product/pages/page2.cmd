/* page2.cmd - installs into the destination typed on page 1, once "I agree" is checked. */
parse arg previous

if inst_querycheck(inst_findvar("AGREE")) <> 1 then do
  call inst_mesg "Please agree first."
  call inst_setbutton 101, "page2.cmd"
  call inst_setbutton 102, "exit"
  return 0
end
call inst_updateentry strip(inst_querytext(inst_findvar("ENTRY")))
call inst_packages  /* one package: chosen without asking */

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE "- Installing", flags)
column = bk_box_new(BOXVERT, 0)
call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0
status = bk_text_new("Preparing the installation...", 358)
call bk_box_pack_start column, status, 300, 30, TRUE, FALSE, 0
slider = bk_slider_new(357)
call bk_box_pack_start column, slider, 300, 30, TRUE, FALSE, 0

call bk_window_set_pos_size frame, 100, 300, 306, 86
call bk_window_show frame
call inst_setwindow frame
call inst_setslider slider
if previous <> 0 then call bk_window_destroy previous
call inst_start "page3.cmd"
return 0
